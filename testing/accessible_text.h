#ifndef QUIPSTER_TESTING_ACCESSIBLE_TEXT_H_
#define QUIPSTER_TESTING_ACCESSIBLE_TEXT_H_

// The text a screen reader reads in a widget: the first interface below it
// that offers one, or null.

#include <QAccessible>
#include <QWidget>
#include <functional>

inline QAccessibleTextInterface* TextOf(QWidget& widget) {
  const std::function<QAccessibleInterface*(QAccessibleInterface*)> find = [&](QAccessibleInterface* node) {
    if (node == nullptr || node->textInterface() != nullptr) return node;
    for (int i = 0; i < node->childCount(); ++i) {
      if (QAccessibleInterface* found = find(node->child(i))) return found;
    }
    return static_cast<QAccessibleInterface*>(nullptr);
  };
  QAccessibleInterface* const text = find(QAccessible::queryAccessibleInterface(&widget));
  return text != nullptr ? text->textInterface() : nullptr;
}

#endif  // QUIPSTER_TESTING_ACCESSIBLE_TEXT_H_
