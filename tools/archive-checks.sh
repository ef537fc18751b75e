# What the release archives share, for tools/test-windows.sh and
# tools/test-dos.sh to source (the repository's root the current folder).

# Fails unless ZIP holds just the MEMBERS, in the order of their names, each
# dated as the newest version of CHANGELOG.md (or SOURCE_DATE_EPOCH) with no
# extra fields (owners, further times), then unpacks it into FOLDER.
check_archive() {
  zip=$1 folder=$2
  shift 2
  [ -f "$zip" ] || { echo "no $zip was made" >&2; exit 1; }
  members=$(unzip -Z1 "$zip" | tr '\n' ' ')
  [ "$members" = "$* " ] || { echo "$zip holds '$members', not '$* '" >&2; exit 1; }
  newest=$(sed -n 's/^## [0-9][^ ]* - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -n 1)
  epoch=${SOURCE_DATE_EPOCH:-$(date -u -d "$newest" +%s)}
  day=$(TZ=UTC0 date -d "@$epoch" '+%Y%m%d.%H%M')
  undated=$(unzip -Z -T "$zip" | grep '^-' | grep -v " $day[0-9][0-9] " || true)
  [ -z "$undated" ] || { echo "$zip: members not dated $day: $undated" >&2; exit 1; }
  ! unzip -Z -v "$zip" | grep -q 'extra field contains' ||
    { echo "$zip: members with extra fields (owners, further times)" >&2; exit 1; }
  unzip -q "$zip" -d "$folder"
  archive_date=$(TZ=UTC0 date -d "@$epoch")
}

# Fails unless FILE has lines and every one ends in CR LF.
check_crlf() {
  lines=$(tr -cd '\n' <"$1" | wc -c)
  [ "$lines" -gt 0 ] && [ "$lines" = "$(grep -c "$(printf '\r')\$" "$1")" ] ||
    { echo "$1 is empty or has lines without CR LF" >&2; exit 1; }
}
