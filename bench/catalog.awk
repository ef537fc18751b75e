# catalog.awk: the file-list-to-catalog conversion as a user would write it in awk.
#
#   LC_ALL=C gawk -f catalog.awk files.lst > catalog.txt     (or mawk)
#
# For ordinary input: lines ended by CR LF, no Ctrl-Z, no NUL bytes, no tabs or other
# control bytes in the names. An entry line (first byte not a blank, or an empty line)
# gives an empty line and a name line: the first 12 bytes, blanks up to column 14,
# "- " and the bytes from column 35. A continuation line (first byte a blank) gives
# sixteen blanks and the bytes from column 35. Every output line ends with CR LF.
# Run it with LC_ALL=C so that lengths and columns count bytes.

BEGIN { ORS = "\r\n" }

{
  sub(/\r$/, "")
  if (substr($0, 1, 1) == " ")
    print "                " substr($0, 35)
  else
    printf "\r\n%-14s- %s\r\n", substr($0, 1, 12), substr($0, 35)
}
