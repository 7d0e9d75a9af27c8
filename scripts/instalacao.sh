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
# is refused, and the new file never stays beside it when the rename fails.
grava_privado() {
  local destino="$1" tmp
  shift
  tmp=$(mktemp "$destino.XXXXXXXXXX") || return 1
  "$@" >"$tmp" || { rm -f "$tmp"; return 1; }
  mv -fT "$tmp" "$destino" || { rm -f "$tmp"; return 1; }
}

# Adds key=value to [section] unless the key is there (CRLF lines, as the program writes).
# A link at the file is refused: it is neither read nor followed.
ini_add() {
  if [ -L "$1" ]; then
    echo "$1 is a symbolic link: refused" >&2
    return 1
  fi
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
    echo "first run: confirm the dialog \"Configurações iniciais\" (MySQL on localhost:3309, database kyv)"
    echo "initial login: ADMINISTRADOR  password: $(ini_get "$1" DADOS senhainicialadmin)"
  fi
}
