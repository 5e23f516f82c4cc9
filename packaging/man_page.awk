# Writes the manual page for the program as built, from the page's source,
# the options as `cloudplane --list-options` prints them and the recording
# formats as `cloudplane --list-formats` prints them:
#
#   awk -v version=V -v date=YYYY-MM-DD -v moduledir=DIR -v datadir=DIR \
#       -f man_page.awk OPTIONS FORMATS cloudplane.6
#
# The source documents some options before they are in the program. A part
# between the comment lines
#
#   .\" with --OPTION...         .\" without --OPTION...
#   ...                          ...
#   .\" end                      .\" end
#
# is kept (without those lines) when the program has every OPTION named, or
# none of them. A part between `.\" format NAME' and `.\" end' describes the
# format NAME: it is kept, as an entry (.TP) whose tag is the file names that
# choose the format (`FILE.gif', `FILE.rgb or -'), when the program has that
# format. Parts do not nest. @VERSION@, @DATE@, @MODULEDIR@ (where the
# modules are installed) and @DATADIR@ (share/ under the prefix) are filled
# in.
BEGIN { FS = "\t" }

# The option list: every name of every option.
FILENAME == ARGV[1] {
  n = split($1, names, ",")
  for (i = 1; i <= n; i++) has[names[i]] = 1
  next
}

# The format list: each format's endings ("-" for standard output).
FILENAME == ARGV[2] {
  endings[$1] = $2
  next
}

/^\.\\" format [a-z0-9]+$/ {
  if (inPart) Fail("a part inside the part that starts on line " partLine)
  inPart = 1
  partLine = FNR
  split($0, words, " ")
  keep = (words[3] in endings)
  if (keep) {
    print ".TP"
    print Tag(endings[words[3]])
  }
  next
}

/^\.\\" (with|without)( --[a-z0-9-]+)+$/ {
  if (inPart) Fail("a part inside the part that starts on line " partLine)
  inPart = 1
  partLine = FNR
  n = split($0, words, " ")
  keep = 1
  for (i = 3; i <= n; i++) {
    if ((words[i] in has) != (words[2] == "with")) keep = 0
  }
  next
}

/^\.\\" end$/ {
  if (!inPart) Fail("an end with no part to end")
  inPart = 0
  next
}

/^\.\\" (with|without|format|end)/ { Fail("not a part marker: " $0) }

inPart && !keep { next }

{
  gsub(/@VERSION@/, version)
  gsub(/@DATE@/, date)
  gsub(/@MODULEDIR@/, moduledir)
  gsub(/@DATADIR@/, datadir)
  print
}

END {
  if (failed) exit 1
  if (inPart) Fail("the part that starts on line " partLine " has no end")
}

# The tag of a format's entry: `.IB FILE .gif', with `or -' when standard
# output takes it too.
function Tag(list,    n, words, tag, i) {
  n = split(list, words, " ")
  tag = ".IB FILE " words[1]
  for (i = 2; i <= n; i++) {
    if (words[i] == "-") tag = tag " \" \\fRor\\fP \\-\""
  }
  return tag
}

function Fail(what) {
  printf "man_page.awk: %s:%d: %s\n", FILENAME, FNR, what > "/dev/stderr"
  failed = 1
  exit 1
}
