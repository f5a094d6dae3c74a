# The zsh completion (completion/_kelvodrum), run by a script: each line is
# typed, with Tab, into an interactive zsh in a pseudo-terminal (zsh/zpty;
# completion runs only in zsh's line editor), whose compadd also prints the
# words it adds; the words offered are compared with those expected.
#
#   zsh_completion_test.zsh COMPLETION_FOLDER
emulate -R zsh
setopt err_return no_unset pipe_fail
zmodload zsh/zpty || { print -u2 "FAIL: zsh has no zsh/zpty module"; exit 1 }

completions=${${1:?usage: zsh_completion_test.zsh COMPLETION_FOLDER}:A}
folder=$(mktemp -d)
trap 'rm -rf $folder' EXIT
print '101  741' >$folder/'draws of 2002.DAT'
mkdir $folder/reports

# What the shell in the terminal runs first: completion from the folder, and
# a compadd that also prints each word it adds on a line of its own, after
# "offered:", then a last line once completion is over.
cat >$folder/.setup.zsh <<SETUP
PS1=''
fpath=(${(q)completions} \$fpath)
autoload -Uz compinit && compinit -u -D
compadd() {
    # Asked for its matches rather than to add them: nothing to show.
    if (( \${@[(I)-[OAD]*]} )); then builtin compadd "\$@"; return; fi
    local -a added
    builtin compadd -O added "\$@"
    print -rl -- '' offered:\${^added}
    builtin compadd "\$@"
}
completion-over() { print -r -- completion over }
comppostfuncs=(completion-over)
SETUP

# offered LINE: the words offered for the last word of LINE, one a line,
# sorted.
offered() {
    local output= chunk deadline=$(( SECONDS + 20 ))
    zpty completing zsh -f -i
    zpty -w completing "cd ${(q)folder} && source .setup.zsh"
    zpty -n -w completing "$1"$'\t'
    while [[ $output != *'completion over'* ]] && (( SECONDS < deadline )); do
        zpty -r -t completing chunk && output+=$chunk || sleep 0.05
    done
    zpty -d completing
    [[ $output == *'completion over'* ]] || { print -u2 "FAIL: no completion for '$1' in time"; return 1 }
    print -rl -- ${(oQ)${(M)${(f)output//$'\r'}:#offered:*}#offered:}
}

failures=0
# check LINE EXPECTED...: the words offered for LINE are EXPECTED.
check() {
    local line=$1
    shift
    local actual expected=${(F)${(o)@}}
    actual=$(offered $line) || { (( ++failures )); return 0 }
    if [[ $actual == $expected ]]; then
        print -r -- "ok: '$line' offers ${(j:, :)${(f)actual}:-nothing}"
    else
        print -r -- "FAIL: '$line' offers [${(j:, :)${(f)actual}}], expected [${(j:, :)@}]"
        (( ++failures ))
    fi
}

check 'kelvodrum ' generate check history
check 'kelvodrum -' -h --help -V --version
check 'kelvodrum ge' generate
check 'kelvodrum generate --' --years --at --seed --quiet --help
check 'kelvodrum generate --at 2002-10-05\ 12:00:00 --' --years --quiet --help
check 'kelvodrum generate -y ' 
check 'kelvodrum generate --years=' 
check 'kelvodrum generate -y 3 ' 'draws of 2002.DAT' reports -
check 'kelvodrum generate -qy 3 dr' 'draws of 2002.DAT'
check 'kelvodrum generate out.DAT '
check 'kelvodrum generate - '
check 'kelvodrum check ' 'draws of 2002.DAT' reports -
check 'kelvodrum check - re' reports
check 'kelvodrum check -q dr' 'draws of 2002.DAT'
check 'kelvodrum check a b '
check 'kelvodrum check a b -' -h --help -q --quiet
check 'kelvodrum check a -' - -h --help -q --quiet
check 'kelvodrum check -- -a b '
check 'kelvodrum check --q' --quiet
check 'kelvodrum history --d' --date-column --draw-column
check 'kelvodrum history --draw-column '
check 'kelvodrum history a b --csv dr' 'draws of 2002.DAT'
check 'kelvodrum unknown '

(( failures == 0 )) || { print -u2 "$failures zsh completion case(s) failed"; exit 1 }
print "zsh completion: every case passed"
