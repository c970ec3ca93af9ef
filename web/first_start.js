// While the show waits for its start key (on a first visit, after Run), Enter and Space
// pressed with nothing focused (the page's body) start it, as the screen's caption says,
// and Space does not scroll the page then. Otherwise the body's keys are the browser's
// (the show's keys are the show's only while it has the focus).
export function startOnBodyKeys(show) {
  document.addEventListener('keydown', (event) => {
    if (event.target !== document.body || event.ctrlKey || event.altKey || event.metaKey || event.repeat) return;
    if (event.key !== 'Enter' && event.key !== ' ') return;
    if (show.state() !== 'waiting') return;
    event.preventDefault();
    show.key();
  });
}
