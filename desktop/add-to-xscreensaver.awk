# The programs list of an xscreensaver file (add-to-xscreensaver): prints the file with
# ENTRY appended to the list, or exits 10 when the list runs smokedots already, 11 when the
# file has no list, 12 when it has two, 13 when the list never ends (not 2, awk's own
# failure).
function listed(value,   n, i, parts) {
  n = split(value, parts, /\\n/)
  for (i = 1; i <= n; i++)
    if (parts[i] ~ /^[ \t]*-?[ \t]*([A-Za-z0-9_-]+:[ \t]*)?("[^"]*"[ \t]*)?smokedots([ \t]|$)/)
      return 1
  return 0
}
{ lines[NR] = $0 }
/^programs:/ { lists++; if (lists == 1) first = NR }
END {
  if (lists == 0) exit 11
  if (lists > 1) exit 12
  for (last = first; last <= NR && lines[last] ~ /\\[ \t]*$/; last++) {
    value = value substr(lines[last], 1, length(lines[last]) - 1)
  }
  if (last > NR) exit 13
  value = value lines[last]
  if (listed(value)) exit 10
  for (i = 1; i <= NR; i++) {
    if (i != last) { print lines[i]; continue }
    line = lines[i]
    if (line ~ /^[ \t]*$/) {
      # The list ended with an empty line after a continued one.
      print "\t\t\t\t" entry "\t\t\t\t    \\n\\"
      print line
      continue
    }
    sub(/[ \t]+$/, "", line)
    if (line ~ /\\n$/) print line "\\"; else print line "\t\\n\\"
    print "\t\t\t\t" entry "\t\t\t\t    \\n"
  }
}
