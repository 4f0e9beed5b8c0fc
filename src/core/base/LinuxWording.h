#pragma once

#include <QString>

// Texts written for a Mac name things a Linux desktop does not have. Every
// visible text that may mention them passes through here once, where it is
// built: "this Mac" reads "this computer", "Finder" reads "Files", and so on
// (the pairs are the table in the .cpp). Whole words only; a replacement
// that opens the text or a sentence starts with a capital letter.
QString linuxWording(const QString& text);
