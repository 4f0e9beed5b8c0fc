// Tells Quorlane which window is in front (GNOME Shell 40 to 44). GNOME
// Shell offers applications no way to learn this on Wayland.
'use strict';

const { Gio, GLib, Shell } = imports.gi;
