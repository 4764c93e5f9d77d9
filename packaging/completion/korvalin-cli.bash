# SPDX-License-Identifier: MIT
# bash completion for korvalin-cli. Plain compgen, so it also works where the
# bash-completion helpers are not loaded.

_korvalin_cli() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options='-o --output -d --subfolders -r --recursive -l --list --json
    -i --include -x --exclude -p --to-stdout -f --force -v --verbose
    --on-conflict --max-output-ratio --convert --gallery --open -j --jobs -q --quiet -h --help
    --version'
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null

  # "--" ends the options: after it every word is a package or a folder.
  local index
  for ((index = 1; index < COMP_CWORD; index++)); do
    case ${COMP_WORDS[index]} in
      --)
        _korvalin_cli_packages "$current"
        return
        ;;
      -o | --output | -i | --include | -x | --exclude | --on-conflict | --max-output-ratio | -j | \
        --jobs | --convert)
        # Its value is the next word, after a "=" that bash splits off.
        [[ ${COMP_WORDS[index + 1]} == = ]] && ((index++))
        ((index++))
        ;;
    esac
  done

  # The option whose value is being completed, if any: "--output DIR", and
  # "--output=DIR", which bash splits into "--output", "=" and "DIR" (or
  # leaves whole where COMP_WORDBREAKS has no "=").
  local option=$previous value=$current prefix=''
  if [[ $current == = && $previous == --* ]]; then
    value=''
  elif [[ $previous == = && $COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
    [[ $option == --* ]] || option=''
  elif [[ $current == --*=* ]]; then
    option=${current%%=*}
    value=${current#*=}
    prefix=$option=
  fi

  case $option in
    -o | --output)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -d -- "$value")
      return
      ;;
    --on-conflict)
      compopt +o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -W $'overwrite\nskip\nrename' -- "$value")
      return
      ;;
    --convert)
      compopt +o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -W 'svg' -- "$value")
      return
      ;;
    -i | --include | -x | --exclude | --max-output-ratio | -j | --jobs)
      COMPREPLY=()
      return
      ;;
  esac

  if [[ $current == -* ]]; then
    IFS=$' \t\n'
    # shellcheck disable=SC2207 # the option words hold no spaces
    COMPREPLY=($(compgen -W "$options" -- "$current"))
    return
  fi
  _korvalin_cli_packages "$current"
}

# Packages in any letter case, and folders to walk into (or to give to -r).
_korvalin_cli_packages() {
  local IFS=$'\n'
  mapfile -t COMPREPLY < <(compgen -d -- "$1"
    compgen -f -X '!*.[cC][iI][lL]' -- "$1")
}
complete -F _korvalin_cli korvalin-cli
