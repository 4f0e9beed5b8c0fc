// The widget library starts here; the views arrive with the screens.
namespace quorlane::ui {
int widgetLibraryVersion() { return 1; }
}
