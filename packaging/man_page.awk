# Writes the manual page for the program as built, from the page's source and
# the options as `cloudplane --list-options` prints them:
#
#   awk -v version=V -v date=YYYY-MM-DD -v moduledir=DIR -v datadir=DIR \
#       -f man_page.awk OPTIONS cloudplane.6
#
# The source documents some options before they are in the program. A part
# between the comment lines
#
#   .\" with --OPTION...         .\" without --OPTION...
#   ...                          ...
#   .\" end                      .\" end
#
# is kept (without those lines) when the program has every OPTION named, or
# none of them; parts do not nest. @VERSION@, @DATE@, @MODULEDIR@ (where the
# modules are installed) and @DATADIR@ (share/ under the prefix) are filled
# in.
BEGIN { FS = "\t" }

# The option list: every name of every option.
FNR == NR {
  n = split($1, names, ",")
  for (i = 1; i <= n; i++) has[names[i]] = 1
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

/^\.\\" (with|without|end)/ { Fail("not a part marker: " $0) }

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

function Fail(what) {
  printf "man_page.awk: %s:%d: %s\n", FILENAME, FNR, what > "/dev/stderr"
  failed = 1
  exit 1
}
