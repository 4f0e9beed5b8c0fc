// Tells Quorlane which window is in front (GNOME Shell 45 and later, which
// load extensions as modules). GNOME Shell offers applications no way to
// learn this on Wayland.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
