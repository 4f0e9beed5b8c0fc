
export default class FrontWindowExtension extends Extension {
    enable() {
        this._front = new FrontWindow();
        this._front.enable();
    }

    disable() {
        this._front.disable();
        this._front = null;
    }
}
