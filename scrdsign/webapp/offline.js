// Offline use: registers the service worker (sw.js), which keeps this build
// of the site in the browser so that the page loads and runs without a
// network, and installs its successor when the site is rebuilt. Only over
// http and https, where browsers allow service workers.

let registered = false; // register() has asked for it

// Registers the service worker, once; page.js calls it once the screen has
// shown its first picture, since its install competes with the program's
// start.
export function register() {
  if (registered || !("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  registered = true;
  navigator.serviceWorker.register("sw.js").catch(function (error) {
    console.warn("The page will not work offline: " + error);
  });
}
