# Fish completion for kelvodrum(6): the commands, their options, and file
# names or - where a FILE or REPORT goes, none after the last one a command
# takes. Installed as kelvodrum.fish in fish's vendor_completions.d, where
# fish loads it the first time kelvodrum is completed.

# The commands, one line each: name, the most operands it takes (* for any
# number), description.
set -l commands \
    'generate|1|simulate pick-3 draws for whole years into FILE' \
    'check|2|report the days of FILE whose draw equals the date' \
    'history|*|report the published draws that equal their date'

# The options, one line each: command (empty before a command), short name,
# long name, what its value is (empty for none), description.
set -l options \
    '|h|help||show the usage and exit' \
    '|V|version||show the version and exit' \
    'generate|y|years|N|how many years to write, 1 by default' \
    'generate||at|YYYY-MM-DD HH:MM:SS[.mmm]|seed from this local date and time' \
    'generate||seed|a 32-bit signed integer|use this seed' \
    'generate|q|quiet||no summary and no progress line' \
    'generate|h|help||show the usage and exit' \
    'check|q|quiet||no summary and no progress line' \
    'check|h|help||show the usage and exit' \
    'history||csv||the hits alone, as CSV' \
    'history||date-column|NAME|the date column of another header' \
    'history||draw-column|NAME|a draw column of another header' \
    'history|q|quiet||no progress line and no note of repeated draws' \
    'history|h|help||show the usage and exit'

# What the functions below read the line with: the commands with the most
# operands of each, and the options that take a value, as "command -y".
set -g __kelvodrum_commands
set -g __kelvodrum_most_operands
set -g __kelvodrum_value_options
complete -c kelvodrum --no-files
for entry in $commands
    string split '|' -- $entry | read -l -L name most description
    set -a __kelvodrum_commands $name
    set -a __kelvodrum_most_operands $most
    complete -c kelvodrum -n __kelvodrum_wants_command -a $name -d $description
end
for entry in $options
    string split '|' -- $entry | read -l -L command short long value description
    set -l condition __kelvodrum_wants_command
    test -n "$command"; and set condition "__kelvodrum_wants_option $command"
    set -l names
    test -n "$short"; and set -a names -s $short
    test -n "$long"; and set -a names -l $long
    if test -n "$value"
        # A value of its own: no file names offered for it.
        complete -c kelvodrum -n $condition $names --exclusive -d "$description ($value)"
        test -n "$short"; and set -a __kelvodrum_value_options "$command -$short"
        test -n "$long"; and set -a __kelvodrum_value_options "$command --$long"
    else
        complete -c kelvodrum -n $condition $names -d $description
    end
end
# FILE and REPORT: any file name, or - for standard input or output.
complete -c kelvodrum -n __kelvodrum_wants_operand --force-files -a - -d 'standard input or output'

# Prints the command on the line before the word completed, if there is one,
# and how many operands it has there.
function __kelvodrum_line
    set -l words (commandline -opc)
    set -l command
    set -l operands 0
    set -l ended
    set -l value_next
    for word in $words[2..-1]
        if test -n "$value_next"
            set value_next
        else if test -z "$command"
            # The first word that is no option names the command.
            string match -q -- '-*' $word; or set command $word
        else if test -n "$ended"; or test "$word" = -; or not string match -q -- '-*' $word
            set operands (math $operands + 1)
        else if test "$word" = --
            set ended 1
        else if contains -- "$command $word" $__kelvodrum_value_options
            set value_next 1
        else if string match -qr -- '^-[^-]' $word
            # A cluster of short options: one that takes a value takes the
            # rest of the word, or the next word when it ends the cluster.
            set -l letters (string split '' -- (string sub -s 2 -- $word))
            for i in (seq (count $letters))
                if contains -- "$command -$letters[$i]" $__kelvodrum_value_options
                    test $i -eq (count $letters); and set value_next 1
                    break
                end
            end
        end
    end
    echo $command
    echo $operands
end

function __kelvodrum_wants_command
    set -l line (__kelvodrum_line)
    test -z "$line[1]"
end

function __kelvodrum_wants_option --argument-names command
    set -l line (__kelvodrum_line)
    test "$line[1]" = "$command"
end

# Whether the word completed can be an operand: a command is given and has
# fewer operands than it takes.
function __kelvodrum_wants_operand
    set -l line (__kelvodrum_line)
    set -l index (contains -i -- "$line[1]" $__kelvodrum_commands); or return 1
    set -l most $__kelvodrum_most_operands[$index]
    test "$most" = '*'; or test $line[2] -lt $most
end
