#pragma once

#include <QWidget>

#include <memory>

// The Ask surfaces side by side on a scripted model: the panel with a
// conversation, the panel when no model is set, and a brief card.
std::unique_ptr<QWidget> askGalleryPage();
