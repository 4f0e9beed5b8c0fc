// The part of our GNOME Shell extension that every GNOME version shares:
// it exports the focused window's application id, window class, process id
// and title on the Shell's own session-bus connection (service
// org.gnome.Shell), and signals every change of the focused window or of its
// identity. The build puts it between the opening and the closing of the
// form each Shell loads (shell-40/, shell-45/); Gio, GLib and Shell come
// from the opening.

const objectPath = '/app/quorlane/Quorlane/FrontWindow';
const interfaceXml = `
<node>
  <interface name="app.quorlane.Quorlane.FrontWindow">
    <method name="Get">
      <arg type="s" name="appId" direction="out"/>
      <arg type="s" name="wmClass" direction="out"/>
      <arg type="s" name="wmInstance" direction="out"/>
      <arg type="u" name="pid" direction="out"/>
      <arg type="s" name="title" direction="out"/>
    </method>
    <signal name="Changed">
      <arg type="s" name="appId"/>
      <arg type="s" name="wmClass"/>
      <arg type="s" name="wmInstance"/>
      <arg type="u" name="pid"/>
      <arg type="s" name="title"/>
    </signal>
  </interface>
</node>`;

// The properties of a window that can name its application later than it
// takes the focus. A title change alone is not announced: titles of
// terminals and browsers change all the time and name no other application.
const identityProperties = ['wm-class', 'gtk-application-id'];

function textOrEmpty(value) {
    return typeof value === 'string' ? value : '';
}

function desktopIdOf(window) {
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    const id = app ? textOrEmpty(app.get_id()) : '';
    // Windows of no installed application get a made-up "window:<n>" id.
    if (id.endsWith('.desktop'))
        return id.slice(0, -'.desktop'.length);
    return textOrEmpty(window.get_gtk_application_id()) || textOrEmpty(window.get_sandboxed_app_id());
}

function factsOf(window) {
    if (!window)
        return ['', '', '', 0, ''];
    const pid = window.get_pid();
    return [
        desktopIdOf(window),
        textOrEmpty(window.get_wm_class()),
        textOrEmpty(window.get_wm_class_instance()),
        pid > 0 ? pid : 0,
        textOrEmpty(window.get_title()),
    ];
}

class FrontWindow {
    enable() {
        this._window = null;
        this._windowSignals = [];
        this._announced = null;
        this._service = Gio.DBusExportedObject.wrapJSObject(interfaceXml, this);
        this._service.export(Gio.DBus.session, objectPath);
        this._focusSignal = global.display.connect('notify::focus-window', () => this._follow());
        this._follow();
    }

    disable() {
        global.display.disconnect(this._focusSignal);
        this._unwatch();
        this._service.unexport();
        this._service = null;
    }

    Get() {
        return factsOf(global.display.focus_window);
    }

    _unwatch() {
        for (const id of this._windowSignals)
            this._window.disconnect(id);
        this._windowSignals = [];
        this._window = null;
    }

    _follow() {
        const window = global.display.focus_window;
        if (window !== this._window) {
            if (this._window)
                this._unwatch();
            this._window = window;
            if (window) {
                this._windowSignals = identityProperties.map(
                    name => window.connect(`notify::${name}`, () => this._announce()));
                this._windowSignals.push(window.connect('unmanaged', () => this._follow()));
            }
        }
        this._announce();
    }

    _announce() {
        const facts = factsOf(global.display.focus_window);
        const text = facts.slice(0, 4).join('\n');
        if (text === this._announced)
            return;
        this._announced = text;
        this._service.emit_signal('Changed', new GLib.Variant('(sssus)', facts));
    }
}
