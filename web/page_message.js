// The page's message line under the toolbar: one message at a time, an error or an
// information, with at most one button that acts on it.
const box = () => document.getElementById('message');

export function showMessage(text, kind = 'error', action = null) {
  const element = box();
  element.className = kind;
  element.replaceChildren(text);
  if (action) {
    const button = document.createElement('button');
    button.textContent = action.label;
    button.addEventListener('click', action.run);
    element.append(' ', button);
  }
  element.hidden = false;
}

export function hideMessage() {
  box().hidden = true;
}

export function messageText() {
  return box().hidden ? '' : box().textContent;
}
