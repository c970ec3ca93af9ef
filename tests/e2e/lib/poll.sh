# poll CONDITION...: runs CONDITION every 50 ms until it succeeds, for up to 10 s; the
# status says whether it did. Sourced by the end-to-end tests that wait on a show.
poll() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
