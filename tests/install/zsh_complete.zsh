# zsh -f zsh_complete.zsh FOLDER LINE: the matches that zsh's completion
# system finds for LINE, one a line, with the completion functions of FOLDER
# first in fpath. An interactive zsh in a pseudo-terminal (zsh/zpty) gets
# LINE and a Tab; a wrapper around compadd writes each match that a
# completion function adds to a file, and a function run after completion
# marks the end.
zmodload zsh/zpty || exit 1
folder=$1
line=$2
found=$(mktemp)
zpty -b completer zsh -f -i
zpty -w completer "fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w completer "zstyle ':completion:*' insert-tab false"
zpty -w completer "compadd() {
  if (( \${@[(I)-[OAD]]} )); then builtin compadd \"\$@\"; return; fi
  local -a matches; builtin compadd -O matches \"\$@\"
  (( \$#matches )) && print -rl -- \"\${matches[@]}\" >> ${(q)found}
  builtin compadd \"\$@\"
}"
zpty -w completer "comppostfuncs=(_marked_done); _marked_done() { print -r -- '<done>' >> ${(q)found}; }"
zpty -w -n completer "$line"$'\t'
done=1
for i in {1..200}; do
  if grep -qx '<done>' $found; then done=0; break; fi
  sleep 0.05
done
zpty -d completer
grep -vx '<done>' $found
rm -f $found
exit $done
