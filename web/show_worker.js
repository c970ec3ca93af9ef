// The worker of the page's show and of its calls into the module (show_service.js),
// started by show_client.js: the module's loader first, then the service. Messages that
// come before the service is ready wait for it, in order.
importScripts('smokedots.js');
const early = [];
const keep = (event) => early.push(event);
self.addEventListener('message', keep);
import('./show_service.js').then(({ serveShow }) => {
  self.removeEventListener('message', keep);
  serveShow(self);
  for (const event of early) self.dispatchEvent(new MessageEvent('message', { data: event.data }));
});
