# The fish completion (completion/kelvodrum.fish), run by a script: fish
# completes each line as it would at Tab (complete -C), and the words it
# offers are compared with those expected.
#
#   fish --no-config fish_completion_test.fish COMPLETION_FILE
if test (count $argv) -ne 1
    echo "usage: fish_completion_test.fish COMPLETION_FILE" >&2
    exit 2
end
source $argv[1]; or exit 1
set -l folder (mktemp -d)
cd $folder; or exit 1
echo '101  741' >'draws of 2002.DAT'
mkdir reports

set -g failures 0
# check LINE EXPECTED...: the words offered for LINE are EXPECTED.
function check --argument-names line
    set -l expected (printf '%s\n' $argv[2..-1] | sort | string join -- ', ')
    set -l actual (complete -C"$line" | string replace -r '\t.*' '' | sort | string join -- ', ')
    if test "$actual" = "$expected"
        test -n "$actual"; or set actual nothing
        echo "ok: '$line' offers $actual"
    else
        echo "FAIL: '$line' offers [$actual], expected [$expected]"
        set failures (math $failures + 1)
    end
end

check 'kelvodrum ' generate check history
check 'kelvodrum -' -h --help -V --version
check 'kelvodrum ge' generate
check 'kelvodrum generate --' --years --at --seed --quiet --help
check 'kelvodrum generate -y '
check 'kelvodrum generate --years='
check 'kelvodrum generate --at '
check 'kelvodrum generate -y 3 ' 'draws of 2002.DAT' reports/ -
check 'kelvodrum generate -qy 3 dr' 'draws of 2002.DAT'
check 'kelvodrum generate --at "2002-10-05 12:00:00" dr' 'draws of 2002.DAT'
check 'kelvodrum generate out.DAT '
check 'kelvodrum generate - '
check 'kelvodrum check ' 'draws of 2002.DAT' reports/ -
check 'kelvodrum check - re' reports/
check 'kelvodrum check -q dr' 'draws of 2002.DAT'
check 'kelvodrum check a b '
check 'kelvodrum check a b -' -h --help -q --quiet
check 'kelvodrum check -- -a b '
check 'kelvodrum check --q' --quiet
check 'kelvodrum history --d' --date-column --draw-column
check 'kelvodrum history --draw-column '
check 'kelvodrum history a b --csv dr' 'draws of 2002.DAT'
check 'kelvodrum unknown '

cd /
rm -rf $folder
if test $failures -ne 0
    echo "$failures fish completion case(s) failed" >&2
    exit 1
end
echo "fish completion: every case passed"
