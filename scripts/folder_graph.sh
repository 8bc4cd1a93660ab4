#!/usr/bin/env bash
# scripts/folder_graph.sh -- prints which of the program's folders include headers of which
#
# Usage: scripts/folder_graph.sh [folder...]   (default: every folder of the program's own code)
#
# One line per edge, "from -> to: the including files", where a file in the
# folder `from` includes a header of the folder `to` by its path from the
# repository root. Then the folders in layers, each one including only folders
# to its right; when the folders include each other in a circle, the circle is
# named instead and the script exits with status 1.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "$#" -eq 0 ]; then
    set -- shell render motion overlay shared platform
fi

files=()
for folder in "$@"; do
    [ -d "$folder" ] || continue
    while IFS= read -r file; do files+=("$file"); done < <(find "$folder" -name '*.cpp' -o -name '*.h' | sort)
done

# "from to file" for every include of a header in another folder of the tree.
edges="$(
    for file in "${files[@]}"; do
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
            while IFS= read -r header; do
                [ -f "$header" ] || continue
                from="$(dirname "$file")"
                to="$(dirname "$header")"
                [ "$from" = "$to" ] || echo "$from $to $file"
            done
    done | sort -u
)"

echo "$edges" | awk 'NF == 3 {
    edge = $1 " -> " $2
    if (edge != last) { if (last != "") print line; line = edge ":"; last = edge }
    line = line " " $3
} END { if (last != "") print line }'

echo
loops="$(mktemp)"
trap 'rm -f "$loops"' EXIT
if layers="$(echo "$edges" | awk 'NF == 3 { print $1, $2 }' | sort -u | tsort 2>"$loops")"; then
    echo "layers, each including only folders to its right:"
    echo "$layers" | tr '\n' ' ' | sed 's/ $//'
    echo
else
    # tsort names each circle it finds as a run of folders after a heading line.
    echo "the folders include each other in circles:"
    awk '/loop:$/ { if (circle != "") print circle " -> " first; circle = ""; next }
         circle == "" { first = $NF; circle = $NF; next }
         { circle = circle " -> " $NF }
         END { if (circle != "") print circle " -> " first }' "$loops"
    exit 1
fi
