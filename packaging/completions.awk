# Writes the shell completion script of one shell (awk -v shell=bash|zsh|fish)
# from the options as `cloudplane --list-options` prints them: one line per
# option, tab-separated names ("-h,--help"), value name (empty for a flag),
# count ("once" or "many"), candidates and description. A candidate "*.png"
# stands for the files of that ending (and folders to look into), "N:*.png"
# for a frame number, a colon and such a file, "*/" for folders; any other
# word is offered as itself. Each script carries a small helper that turns
# the candidates into its shell's own completions at run time.
BEGIN {
  FS = "\t"
  if (shell != "bash" && shell != "zsh" && shell != "fish") {
    print "completions.awk: shell must be bash, zsh or fish" > "/dev/stderr"
    failed = 1
    exit 2
  }
}

NF != 5 {
  printf "completions.awk: line %d has %d fields, not 5\n", NR, NF > "/dev/stderr"
  failed = 1
  exit 1
}

{
  count++
  names[count] = $1
  value[count] = $2
  many[count] = ($3 == "many")
  candidates[count] = $4
  help[count] = $5
}

END {
  if (failed) exit 1
  if (count == 0) {
    print "completions.awk: no options read" > "/dev/stderr"
    exit 1
  }
  if (shell == "bash") Bash()
  else if (shell == "zsh") Zsh()
  else Fish()
}

# The candidates as words in single quotes for a shell command line.
function Quoted(list,    n, words, i, text) {
  n = split(list, words, " ")
  text = ""
  for (i = 1; i <= n; i++) text = text " '" words[i] "'"
  return text
}

function SingleQuoted(text) {
  gsub(/'/, "'\\''", text)
  return "'" text "'"
}

function Bash(    i, n, parts, j, all, valued, plain) {
  print "# bash completion for cloudplane, written from `cloudplane --list-options`."
  print ""
  print "# Offers the candidates given (see --list-options) for the word in $cur."
  print "_cloudplane_value()"
  print "{"
  print "    local candidate lead= dirs= endings=() words=()"
  print "    for candidate; do"
  print "        case $candidate in"
  print "            'N:*.'*) lead=frame endings+=(\"${candidate#N:\\*.}\") ;;"
  print "            '*/') dirs=1 ;;"
  print "            '*.'*) endings+=(\"${candidate#\\*.}\") ;;"
  print "            *) words+=(\"$candidate\") ;;"
  print "        esac"
  print "    done"
  print "    if [[ $lead ]]; then"
  print "        [[ $cur == *:* ]] || return"
  print "        lead=${cur%%:*}: cur=${cur#*:}"
  print "    fi"
  print "    if ((${#endings[@]})); then"
  print "        _filedir \"$(IFS='|' && echo \"${endings[*]}\")\""
  print "    elif [[ $dirs ]]; then"
  print "        _filedir -d"
  print "    fi"
  print "    ((${#words[@]})) && COMPREPLY+=($(compgen -W \"${words[*]}\" -- \"$cur\"))"
  print "    if [[ $lead ]]; then"
  print "        COMPREPLY=(\"${COMPREPLY[@]/#/$lead}\")"
  print "        __ltrim_colon_completions \"$lead$cur\""
  print "    fi"
  print "}"
  print ""
  print "_cloudplane()"
  print "{"
  print "    local cur prev words cword split"
  print "    _init_completion -s -n : || return"
  print ""
  print "    case $prev in"
  valued = ""
  plain = ""
  for (i = 1; i <= count; i++) {
    if (value[i] == "") continue
    n = split(names[i], parts, ",")
    all = parts[1]
    for (j = 2; j <= n; j++) all = all "|" parts[j]
    if (candidates[i] == "") {
      plain = plain (plain == "" ? "" : "|") all
    } else {
      printf "        %s)\n            _cloudplane_value%s\n            return\n            ;;\n", all, Quoted(candidates[i])
    }
  }
  if (plain != "") printf "        %s)\n            return\n            ;;\n", plain
  print "    esac"
  print "    $split && return"
  print ""
  all = ""
  for (i = 1; i <= count; i++) {
    n = split(names[i], parts, ",")
    for (j = 1; j <= n; j++) all = all (all == "" ? "" : " ") parts[j]
  }
  printf "    COMPREPLY=($(compgen -W '%s' -- \"$cur\"))\n", all
  print "} &&"
  print "    complete -F _cloudplane cloudplane"
}

# zsh: one _arguments spec per option; the brackets of a description and
# the colons of a value's name escaped.
function ZshHelp(text) {
  gsub(/\\/, "\\\\", text)
  gsub(/\[/, "\\[", text)
  gsub(/\]/, "\\]", text)
  return text
}

function ZshMessage(text) {
  gsub(/\\/, "\\\\", text)
  gsub(/:/, "\\:", text)
  return text
}

function ZshAction(list,    n, words, i, text) {
  if (list == "") return " "
  n = split(list, words, " ")
  text = " _cloudplane_value"
  for (i = 1; i <= n; i++) {
    gsub(/\*/, "\\*", words[i])
    gsub(/:/, "\\:", words[i])
    text = text " " words[i]
  }
  return text
}

function Zsh(    i, n, parts, j, spec, names_text, message) {
  print "#compdef cloudplane"
  print "# zsh completion for cloudplane, written from `cloudplane --list-options`."
  print ""
  print "# Offers the candidates given (see --list-options) for the current word."
  print "_cloudplane_value() {"
  print "  local candidate frame= dirs= ret=1"
  print "  local -a endings values"
  print "  for candidate; do"
  print "    case $candidate in"
  print "      (N:\\*.*) frame=1 endings+=(${candidate#N:\\*.}) ;;"
  print "      (\\*/) dirs=1 ;;"
  print "      (\\*.*) endings+=(${candidate#\\*.}) ;;"
  print "      (*) values+=($candidate) ;;"
  print "    esac"
  print "  done"
  print "  if [[ -n $frame ]] && ! compset -P '*:'; then"
  print "    _message 'frame number, a colon, then a file name'"
  print "    return 1"
  print "  fi"
  print "  if (( $#endings )); then"
  print "    _files -g \"*.(${(j:|:)endings})(-.)\" && ret=0"
  print "  elif [[ -n $dirs ]]; then"
  print "    _files -/ && ret=0"
  print "  fi"
  print "  (( $#values )) && compadd -a values && ret=0"
  print "  return ret"
  print "}"
  print ""
  print "_cloudplane() {"
  print "  _arguments -S \\"
  for (i = 1; i <= count; i++) {
    n = split(names[i], parts, ",")
    if (n > 1) {
      names_text = "{" parts[1]
      for (j = 2; j <= n; j++) names_text = names_text "," parts[j]
      names_text = names_text "}"
    } else {
      names_text = parts[1]
    }
    spec = "[" ZshHelp(help[i]) "]"
    if (value[i] != "") {
      message = ZshMessage(value[i])
      spec = "=" spec ":" message ":" ZshAction(candidates[i])
    }
    printf "    %s%s%s \\\n", (many[i] ? "'*'" : ""), names_text, SingleQuoted(spec)
  }
  print "    && return 0"
  print "  return 1"
  print "}"
  print ""
  print "_cloudplane \"$@\""
}

function FishText(text) {
  gsub(/\\/, "\\\\", text)
  gsub(/'/, "\\'", text)
  return "'" text "'"
}

function Fish(    i, n, parts, j, line, list, words, k, files, frame, dirs, plain) {
  print "# fish completion for cloudplane, written from `cloudplane --list-options`."
  print ""
  print "# The files with one of the endings given and the folders that start the"
  print "# current value (fish puts back an --option= before it); with --frame,"
  print "# after the frame number and colon that start it."
  print "function __cloudplane_files"
  print "    set -l word (string replace -r -- '^--[^=]*=' '' (commandline -ct))"
  print "    set -l lead ''"
  print "    if test \"$argv[1]\" = --frame"
  print "        set -e argv[1]"
  print "        set lead (string match -r '^[^:]*:' -- $word); or return"
  print "        set word (string replace -r '^[^:]*:' '' -- $word)"
  print "    end"
  print "    for path in $word*"
  print "        if test -d $path"
  print "            echo $lead$path/"
  print "        else"
  print "            for ending in $argv"
  print "                string match -q -- \"*$ending\" $path; and echo $lead$path"
  print "            end"
  print "        end"
  print "    end"
  print "end"
  print ""
  print "complete -c cloudplane -f"
  for (i = 1; i <= count; i++) {
    line = "complete -c cloudplane"
    n = split(names[i], parts, ",")
    for (j = 1; j <= n; j++) {
      if (parts[j] ~ /^--/) line = line " -l " substr(parts[j], 3)
      else line = line " -s " substr(parts[j], 2)
    }
    if (value[i] != "") {
      line = line " -x"
      k = split(candidates[i], words, " ")
      files = ""
      frame = ""
      dirs = 0
      plain = ""
      for (j = 1; j <= k; j++) {
        if (words[j] ~ /^N:\*\./) { frame = "--frame"; files = files " " substr(words[j], 4) }
        else if (words[j] == "*/") dirs = 1
        else if (words[j] ~ /^\*\./) files = files " " substr(words[j], 2)
        else plain = plain " " words[j]
      }
      list = ""
      if (files != "") list = "(__cloudplane_files " (frame != "" ? frame " " : "") substr(files, 2) ")"
      if (dirs) list = list (list == "" ? "" : " ") "(__fish_complete_directories)"
      if (plain != "") list = list (list == "" ? "" : " ") substr(plain, 2)
      if (list != "") line = line " -a " FishText(list)
    }
    line = line " -d " FishText(help[i])
    print line
  }
}
