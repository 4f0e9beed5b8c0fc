// Tells Quorlane which window is in front. KWin shows applications the
// active window only through its scripts, so this script reports every
// activation back to the app over the session bus: the window's class and
// instance, its process id and its desktop-file name. Nothing else leaves
// KWin.
const service = "app.quorlane.Quorlane";
const path = "/app/quorlane/Quorlane/KWin";
const iface = "app.quorlane.Quorlane.KWin";

function text(value) {
    return value === undefined || value === null ? "" : String(value);
}

function report(window) {
    if (!window) {
        callDBus(service, path, iface, "Activated", "", "", "", "");
        return;
    }
    callDBus(service, path, iface, "Activated", text(window.resourceClass), text(window.resourceName),
        window.pid > 0 ? String(window.pid) : "", text(window.desktopFileName));
}

// KWin 6 renamed clients to windows.
const activated = workspace.windowActivated || workspace.clientActivated;
activated.connect(report);
report(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
