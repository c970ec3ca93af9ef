# Bash completion for smokedots: its options (as --help lists them), the values of
# --display, --color and --format, the scene names after --scene=, the warning names of
# --no-warn (each name of the list after a comma too, the names as the program's refusal
# of an unknown one lists them),
# file names for the screenshot and the recording, images and text files for
# the drawing after --picture=N, and for the script both scene files and the names of the
# user's and the bundled scenes (as smokedots --list-scenes prints them). Names are only
# ever compared and handed to bash, never evaluated: a scene called $(id).scene is a name
# like any other, and readline quotes it when it is put on the line.
_smokedots_matching() {  # PREFIX: the lines of standard input that start with PREFIX
    local name
    while IFS= read -r name; do
        [[ $name == "$1"* ]] && printf '%s\n' "$name"
    done
}

_smokedots() {
    # The whole word before the cursor, also when bash splits it at "=", and the two
    # words before it.
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}
    local before=${line%"$word"}
    before=${before%"${before##*[![:space:]]}"}
    local previous=${before##*[[:space:]]}
    local earlier=${before%"$previous"}
    earlier=${earlier%"${earlier##*[![:space:]]}"}
    earlier=${earlier##*[[:space:]]}
    local program=${COMP_WORDS[0]}
    local replies=()
    local name
    if [[ $previous == --picture=* || $earlier == --picture ]] && [[ $word != -* ]]; then
        # The drawing: PNG images and text files, and folders to go into.
        while IFS= read -r name; do
            local lower=${name,,}
            [[ -d $name || $lower == *.png || $lower == *.txt ]] && replies+=("$name")
        done < <(compgen -f -- "$word")
        compopt -o filenames 2>/dev/null
        COMPREPLY=("${replies[@]}")
        return
    fi
    case $word in
        --display=* | --color=* | --format=*)
            local values=(window terminal none)
            [[ $word == --color=* ]] && values=(auto always never)
            [[ $word == --format=* ]] && values=(text json)
            mapfile -t replies < <(printf '%s\n' "${values[@]}" | _smokedots_matching "${word#*=}")
            replies=("${replies[@]/#/${word%%=*}=}")
            ;;
        --no-warn=*)
            # The names already given stay; the one after the last comma is completed.
            local given=${word#*=}
            local head=${word%"${given##*,}"}
            mapfile -t replies < <("$program" --check --no-warn=, - </dev/null 2>&1 |
                sed -n 's/.*(the names: \(.*\))$/\1/p' | tr -s ', ' '\n' |
                _smokedots_matching "${given##*,}")
            replies=("${replies[@]/#/$head}")
            ;;
        --scene=*)
            mapfile -t replies < <("$program" --list-scenes 2>/dev/null | sed 's/  .*//' |
                _smokedots_matching "${word#*=}")
            replies=("${replies[@]/#/--scene=}")
            ;;
        --screenshot=* | --record=*)
            mapfile -t replies < <(compgen -f -- "${word#*=}")
            replies=("${replies[@]/#/${word%%=*}=}")
            compopt -o filenames 2>/dev/null
            ;;
        -*)
            mapfile -t replies < <("$program" --help 2>/dev/null |
                sed -n 's/^  \(-[[:alnum:]], \)\{0,1\}\(--[a-z-]*=\{0,1\}\).*/\2/p' |
                _smokedots_matching "$word")
            [[ ${#replies[@]} -eq 1 && ${replies[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            # A scene's name runs up to the two spaces before the column of its source.
            mapfile -t replies < <("$program" --list-scenes 2>/dev/null | sed 's/  .*//' |
                _smokedots_matching "$word")
            while IFS= read -r name; do
                [[ -d $name || $name == *.scene ]] && replies+=("$name")
            done < <(compgen -f -- "$word")
            compopt -o filenames 2>/dev/null
            ;;
    esac
    # Where bash split the word at "=", it completes only the part after it.
    if [[ $word == *=* && $COMP_WORDBREAKS == *=* ]]; then
        replies=("${replies[@]#*=}")
    fi
    COMPREPLY=("${replies[@]}")
}
complete -F _smokedots smokedots
