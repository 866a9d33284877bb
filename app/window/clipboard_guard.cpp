/*
 * Remembers, for each clipboard mode, the data this program owns there while a decrypted file is
 * shown, and clears it on Forget or at destruction unless something replaced it. The clipboard's
 * changed signal feeds taken, which records or drops the pointer; Forget compares it with the
 * current data and then empties both slots.
 */
#include "app/window/clipboard_guard.h"

#include <QGuiApplication>

namespace morvel {

namespace {

// Clipboard and Selection are 0 and 1, so they index secret_ directly.
constexpr QClipboard::Mode kModes[] = {QClipboard::Clipboard, QClipboard::Selection};

bool owns(const QClipboard& clipboard, QClipboard::Mode mode)
{
    return mode == QClipboard::Clipboard ? clipboard.ownsClipboard() : clipboard.ownsSelection();
}

} // namespace

TClipboardGuard::TClipboardGuard(std::function<bool()> shownSecret, QObject* parent)
    : QObject(parent), shownSecret_(std::move(shownSecret))
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, &TClipboardGuard::taken);
}

TClipboardGuard::~TClipboardGuard()
{
    Forget();
}

void TClipboardGuard::taken(QClipboard::Mode mode)
{
    // FindBuffer and any other mode would index past secret_'s two slots.
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection)
        return;
    const QClipboard& clipboard = *QGuiApplication::clipboard();
    // A change by another program, or one made while a plain file shows, drops what was kept, so
    // Forget leaves that data alone.
    secret_[mode] = owns(clipboard, mode) && shownSecret_() ? clipboard.mimeData(mode) : nullptr;
}

void TClipboardGuard::Forget()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : kModes) {
        // Still ours and still the same data: nothing replaced it since.
        if (secret_[mode] != nullptr && owns(*clipboard, mode) && clipboard->mimeData(mode) == secret_[mode])
            clipboard->clear(mode);
        secret_[mode] = nullptr;
    }
}

} // namespace morvel
