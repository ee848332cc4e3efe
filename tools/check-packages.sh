#!/usr/bin/env bash
# Checks that every Debian package a configured build reads would be on a
# fresh machine: each package-config folder CMake recorded (the *_DIR entries
# of CMakeCache.txt) must belong to a declared package or to one that the
# declared packages pull in (Depends and Pre-Depends, every alternative,
# virtual names through their providers), as dpkg's own database says.
#
#   bash tools/check-packages.sh BUILD_DIR PACKAGE...
#
# Prints each missing package with the folder that needs it and exits 1.
set -euo pipefail

build=${1:?usage: check-packages.sh BUILD_DIR PACKAGE...}
shift
cache="$build/CMakeCache.txt"
[[ -f $cache ]] || { echo "check-packages: no $cache" >&2; exit 2; }
(($#)) || { echo "check-packages: no packages declared" >&2; exit 2; }

# Everything the declared packages bring, by a walk over dpkg's dependency graph.
reachable=$(dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' 2>/dev/null |
    awk -F'\t' -v declared="$*" '
    function split_names(text, into,   n, parts, i, name) {
        gsub(/\([^)]*\)/, "", text)
        gsub(/\|/, ",", text)
        n = split(text, parts, ",")
        for (i = 1; i <= n; i++) {
            name = parts[i]
            gsub(/[ \t]/, "", name)
            sub(/:.*$/, "", name)
            if (name != "") into[name] = 1
        }
    }
    {
        depends[$1] = $2
        split("", provided)
        split_names($3, provided)
        for (v in provided) providers[v] = providers[v] " " $1
    }
    END {
        count = split(declared, queue, " ")
        for (head = 1; head <= count; head++) {
            p = queue[head]
            sub(/:.*$/, "", p)
            if (p == "" || (p in seen)) continue
            seen[p] = 1
            print p
            split("", next_names)
            split_names(depends[p], next_names)
            for (d in next_names) if (!(d in seen)) queue[++count] = d
            n = split(providers[p], via, " ")
            for (i = 1; i <= n; i++) if (!(via[i] in seen)) queue[++count] = via[i]
        }
    }')

missing=()
while IFS= read -r folder; do
    [[ -e $folder ]] || continue
    # A folder may hold several packages' files; its config file names the owner.
    config=$(compgen -G "$folder/*[Cc]onfig.cmake" | head -n 1 || true)
    owner=$(dpkg -S "${config:-$folder}" 2>/dev/null | head -n 1 | cut -d: -f1 | cut -d, -f1 || true)
    [[ -n $owner ]] || continue
    grep -qxF "$owner" <<<"$reachable" || missing+=("$owner (for $folder)")
done < <(sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=\(\/.*\)$/\1/p' "$cache" | grep -v -e NOTFOUND -e '^/usr/include$' || true)

if ((${#missing[@]})); then
    echo "check-packages: a fresh machine would lack packages this build reads; add them to tools/courtnote.sh:"
    printf '  %s\n' "${missing[@]}" | sort -u
    exit 1
fi
echo "check-packages: every package the build reads comes from the declared list"
