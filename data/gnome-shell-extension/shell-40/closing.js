
function init() {
    return new FrontWindow();
}
