# Installation settings of a run, sourced by scripts/run.sh: the settings file helpers
# and the lines that tell the operator how to log in.

newpass() { od -An -N12 -tx1 /dev/urandom | tr -d ' \n'; }

# Value of [section] key in an INI file (sections and keys without regard to case);
# exit status 1 when the key is absent.
ini_get() {
  [ -f "$1" ] || return 1
  awk -v s="$2" -v k="$3" '
    function limpa(t) { sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
    /^[ \t]*\[/ { sec = tolower(limpa($0)); gsub(/^\[|\]$/, "", sec); next }
    sec == tolower(s) && index($0, "=") > 0 {
      if (tolower(limpa(substr($0, 1, index($0, "=") - 1))) == tolower(k)) {
        print limpa(substr($0, index($0, "=") + 1)); found = 1; exit
      }
    }
    END { exit found ? 0 : 1 }' "$1"
}

# Writes the output of the command after the file name in place of the file, created
# 0600 from the start (a new file of an unguessable name beside it, never a file or link
# already there, renamed over it), whatever the caller's umask. A directory at the target
# is refused, and the new file never stays beside it: not when the rename fails, nor when
# the writing is interrupted (INT, TERM, HUP).
grava_privado() {
  local destino="$1"
  shift
  (
    tmp=
    trap '[ -z "$tmp" ] || rm -f "$tmp"' EXIT
    trap 'exit 1' INT TERM HUP
    tmp=$(mktemp "$destino.XXXXXXXXXX") || exit 1
    "$@" >"$tmp" || exit 1
    mv -fT "$tmp" "$destino" || exit 1
    tmp=
  )
}

# The settings file $1 may be read and replaced: absent, or a regular file. A link is
# neither read nor followed, and a FIFO, device or folder is never opened.
ini_alteravel() {
  if [ -L "$1" ]; then
    echo "$1 is a symbolic link: refused" >&2
    return 1
  fi
  if [ -e "$1" ] && [ ! -f "$1" ]; then
    echo "$1 is not a regular file: refused" >&2
    return 1
  fi
}

# Adds key=value to [section] unless the key is there (CRLF lines, as the program writes).
# Anything at the file but a regular file is refused (ini_alteravel).
ini_add() {
  ini_alteravel "$1" || return 1
  ini_get "$1" "$2" "$3" >/dev/null && return 0
  local atual="$1"
  [ -e "$1" ] || atual=/dev/null
  grava_privado "$1" awk -v s="$2" -v k="$3" -v v="$4" '
    { print }
    /^[ \t]*\[/ && !done {
      sec = tolower($0); sub(/\r$/, "", sec); gsub(/^[ \t]*\[|\][ \t]*$/, "", sec)
      if (sec == tolower(s)) { printf "%s=%s\r\n", k, v; done = 1 }
    }
    END { if (!done) printf "[%s]\r\n%s=%s\r\n", s, k, v }' "$atual"
}

# The installation settings of a run ($1): the MySQL administrator password ($2) and
# the initial password of ADMINISTRADOR ($3).
grava_instalacao() {
  grava_privado "$1" printf 'SENHA_ADMIN_MYSQL=%s\nSENHA_INICIAL_ADMIN=%s\n' "$2" "$3"
}

# How to log in, from the program folder's sistema.ini ($1); $2 is where the
# installation settings are kept. The initial password of ADMINISTRADOR is shown only
# at the first run, while sistema.ini names no database yet: the first-run dialog
# creates the database with it.
mostra_login() {
  if ini_get "$1" DADOS database >/dev/null; then
    echo "database: $(ini_get "$1" DADOS database) on $(ini_get "$1" DADOS hostname):$(ini_get "$1" DADOS porta)"
    echo "login: ADMINISTRADOR (its initial password was shown at the first run and is kept in $2)"
  else
    echo "first run: confirm the dialog \"Configurações iniciais\" (MySQL on localhost:$(ini_get "$1" DADOS porta || echo 3309), database kyv)"
    echo "initial login: ADMINISTRADOR  password: $(ini_get "$1" DADOS senhainicialadmin)"
  fi
}

# Sets [section] key to value (CRLF lines): the key's lines in that section give way to
# one, written as ini_add writes it. Anything at the file but a regular file is refused.
ini_set() {
  ini_alteravel "$1" || return 1
  if ini_get "$1" "$2" "$3" >/dev/null; then
    grava_privado "$1" awk -v s="$2" -v k="$3" '
      function limpa(t) { sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
      /^[ \t]*\[/ { sec = tolower(limpa($0)); gsub(/^\[|\]$/, "", sec); print; next }
      sec == tolower(s) && index($0, "=") > 0 &&
        tolower(limpa(substr($0, 1, index($0, "=") - 1))) == tolower(k) { next }
      { print }' "$1" || return 1
  fi
  ini_add "$1" "$2" "$3" "$4"
}
