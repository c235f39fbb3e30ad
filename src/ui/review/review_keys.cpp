#include "ui/review/review_keys.h"

#include <QKeyEvent>
#include <QString>
#include <array>

namespace korvane {
namespace {

#ifndef Q_OS_WIN
// X11 and Wayland hand over xkb key codes (evdev codes + 8), which name the physical key: the
// digit row 1..9 then 0 is 10..19, the keypad 7 8 9 / 4 5 6 / 1 2 3 / 0 is 79-81, 83-85, 87-89, 90.
constexpr std::array<quint32, 10> ROW_CODES = {19, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr std::array<quint32, 10> PAD_CODES = {90, 87, 88, 89, 83, 84, 85, 79, 80, 81};
// Key symbols of the digits and of the keypad digits (XK_0 + n, XK_KP_0 + n).
constexpr quint32 XK_0 = 0x30;
constexpr quint32 XK_KP_0 = 0xffb0;
#endif

}  // namespace

bool is_digit_key(const QKeyEvent& event, int n) {
  if (n < 0 || n > 9) return false;
  if (event.text() == QString::number(n)) return true;
  if ((event.modifiers() & Qt::KeypadModifier) && event.key() == Qt::Key_0 + n) return true;
#ifdef Q_OS_WIN
  // Windows virtual-key codes: '0' + n on the digit row, VK_NUMPAD0 + n on the keypad.
  const quint32 vk = event.nativeVirtualKey();
  return vk == quint32(48 + n) || vk == quint32(96 + n);
#else
  const quint32 code = event.nativeScanCode();
  if (code != 0 && (code == ROW_CODES[size_t(n)] || code == PAD_CODES[size_t(n)])) return true;
  const quint32 sym = event.nativeVirtualKey();
  return sym == XK_0 + quint32(n) || sym == XK_KP_0 + quint32(n);
#endif
}

}  // namespace korvane
