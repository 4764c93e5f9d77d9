# SPDX-License-Identifier: MIT
# bash completion for korvalin-cli. Plain compgen, so it also works where the
# bash-completion helpers are not loaded.

_korvalin_cli() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options='-o --output -d --subfolders -r --recursive -l --list --json
    -i --include -x --exclude -p --to-stdout -f --force -v --verbose
    --on-conflict --max-output-ratio -j --jobs -q --quiet -h --help --version'
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null

  case $previous in
    -o | --output)
      mapfile -t COMPREPLY < <(compgen -d -- "$current")
      return
      ;;
    --on-conflict)
      mapfile -t COMPREPLY < <(compgen -W $'overwrite\nskip\nrename' -- "$current")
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
  # Packages in any letter case, and folders to walk into (or to give to -r).
  mapfile -t COMPREPLY < <(compgen -d -- "$current"
    compgen -f -X '!*.[cC][iI][lL]' -- "$current")
}
complete -F _korvalin_cli korvalin-cli
