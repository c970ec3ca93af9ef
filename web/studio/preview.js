// A small live preview on a narrow screen: while the studio is in view and the screen has
// been scrolled away (more than half of it above the window), the screen itself stands
// small in the window's top right corner, still drawn by the show, its place in the page
// kept so that nothing moves. A tap on the preview scrolls back to the show instead of
// being the show's key. A wide screen keeps the show beside the studio (style.css) instead.
const kNarrow = '(max-width: 1099px)';

export function keepPreviewInView(stage, studio) {
  const show = stage.parentElement;
  const narrow = matchMedia(kNarrow);
  let on = false;
  let height = 0;

  const wanted = () => {
    if (!narrow.matches || document.fullscreenElement || document.body.classList.contains('embed')) return false;
    const stageHeight = on ? height : stage.offsetHeight;
    const top = show.getBoundingClientRect().top;
    const box = studio.getBoundingClientRect();
    return top + stageHeight / 2 < 0 && box.top < window.innerHeight && box.bottom > 0;
  };
  const update = () => {
    const want = wanted();
    if (want === on) return;
    if (want) {
      height = stage.offsetHeight;
      show.style.paddingTop = `${height}px`;
    } else {
      show.style.paddingTop = '';
    }
    on = want;
    stage.classList.toggle('preview', on);
  };
  for (const event of ['scroll', 'resize']) window.addEventListener(event, update, { passive: true });
  document.addEventListener('fullscreenchange', update);
  narrow.addEventListener('change', update);
  show.addEventListener('click', (event) => {
    if (!on || !stage.contains(event.target)) return;
    event.stopPropagation();
    event.preventDefault();
    show.scrollIntoView({ block: 'start' });
  }, true);
}
