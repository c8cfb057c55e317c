// Offline use: registers the service worker (sw.js), which keeps this build
// of the site in the browser so that the page loads and runs without a
// network, and installs its successor when the site is rebuilt. Only over
// http and https, where browsers allow service workers; registered after
// the page has loaded, so that it never delays the program's start.
if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
  window.addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js").catch(function (error) {
      console.warn("The page will not work offline: " + error);
    });
  });
}
