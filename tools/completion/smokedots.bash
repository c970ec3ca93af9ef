# Bash completion for smokedots: its options (as --help lists them), the values of
# --display, file names for the screenshot and the recording, and for the script both
# scene files and the names of the bundled scenes (as smokedots --list-scenes prints them).
_smokedots() {
    # The whole word before the cursor, also when bash splits it at "=".
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}
    local program=${COMP_WORDS[0]}
    local IFS=$'\n'
    local replies=()
    case $word in
        --display=*)
            replies=($(compgen -P "--display=" -W $'window\nterminal\nnone' -- "${word#*=}"))
            ;;
        --screenshot=* | --record=*)
            replies=($(compgen -P "${word%%=*}=" -f -- "${word#*=}"))
            compopt -o filenames 2>/dev/null
            ;;
        -*)
            local options
            options=$("$program" --help 2>/dev/null | sed -n 's/^  \(-[[:alnum:]], \)\{0,1\}\(--[a-z-]*=\{0,1\}\).*/\2/p')
            replies=($(compgen -W "$options" -- "$word"))
            [[ ${#replies[@]} -eq 1 && ${replies[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            local scenes
            scenes=$("$program" --list-scenes 2>/dev/null | cut -d ' ' -f 1)
            replies=($(compgen -W "$scenes" -- "$word") $(compgen -f -X '!*.scene' -- "$word")
                $(compgen -d -- "$word"))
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
