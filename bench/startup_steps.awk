# Reads the game's trace (FUSEWICK_TRACE=1 on stderr: "trace <seconds> <log line>")
# and prints how long start-up took from `start` (seconds, given with -v) to
# the first presented frame, and each step's share. Each gap between two
# trace lines belongs to the step of the line before it; a gap that follows a
# line naming a picture file is the loading of that picture: "textures".
function step_of(text) {
    if (text ~ /^Nastavujem Direct Input/) return "input"
    if (text ~ /^Inicializujem Zvuk/) return "sound output"
    if (text ~ /^Vytvaram 2D Panel/) return seen_octree ? "background" : "screens"
    if (text ~ /^Vytvaram OCTree/) { seen_octree = 1; return "scene and octree" }
    if (text ~ /^Inicializujem (ASE|MD2) model/) return "models and smoothing"
    if (text ~ /^Vytvaram Particle/) return "effects"
    if (text ~ /^Vytvaram zvuk/) return "sounds"
    return ""
}
function loads_picture(text) {
    return text ~ /^ *(AddFrame: |Textura: |Textura textures|Font: )/
}
function add(name, seconds) {
    if (!(name in spent)) order[++steps] = name
    spent[name] += seconds
}
$1 == "trace" {
    time = $2 + 0
    text = $0
    sub(/^trace [0-9.]+ /, "", text)
    if (previous == "") add("process start, window, device", time - start)
    else if (text == "first frame presented") add("light, music, first frame", time - previous)
    else add(loads_picture(previous_text) ? "textures" : current, time - previous)
    named = step_of(text)
    if (named != "") current = named
    if (current == "") current = "process start, window, device"
    if (text == "first frame presented") { total = time - start; exit }
    previous = time
    previous_text = text
}
END {
    if (total <= 0) { print "start-up: no presented frame in the trace"; exit 1 }
    printf "start-up to the first presented frame: %.3f s\n", total
    for (i = 1; i <= steps; ++i)
        printf "  %-32s %6.3f s  %5.1f %%\n", order[i], spent[order[i]], 100 * spent[order[i]] / total
}
