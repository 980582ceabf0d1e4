#!/usr/bin/env bash
# Lists the DLLs each Windows program imports and fails naming any that not every Windows 10
# has: a program handed out as one file may need nothing beside it.
#   imports.sh PROGRAM.exe...
set -euo pipefail

allowed='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|imm32|version|winmm|setupapi|shlwapi|bcrypt|msvcrt|api-ms-win-crt-[a-z0-9-]+)\.dll$'
objdump=${MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p') ||
    { echo "imports.sh: $program is no Windows program" >&2; exit 1; }
  [ -n "$dlls" ] || { echo "imports.sh: $program imports nothing, so it is no program of ours" >&2; exit 1; }
  echo "$program imports: $(echo "$dlls" | tr '\n' ' ')"
  while read -r dll; do
    if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$allowed"; then
      echo "imports.sh: $program imports $dll, which not every Windows 10 has" >&2
      status=1
    fi
  done <<<"$dlls"
done
exit "$status"
