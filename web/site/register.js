"use strict";
// Served from a host, the page keeps itself for offline use once it has
// shown. Where the browser keeps no worker (a private window, say) it works
// as it does from disk, online only.
addEventListener("load", () => {
    if ("serviceWorker" in navigator)
        navigator.serviceWorker.register("sw.js").catch(() => {});
});
