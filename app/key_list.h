#pragma once

// The window's keys, as the About box lists them under "Клавиши". This table is the one list of
// them: a feature that binds a key adds its row here, and a window test checks that every row's
// keys are bound in the window and every key bound in the window has its row.

#include <QString>

class QDialog;
class QWidget;

namespace krt {

struct KeyListRow {
    /// The keys in Qt's portable key text, alternatives separated by "; " (QKeySequence's
    /// list format): "Shift+F10; Menu".
    const char* keys;
    /// What the keys do, in UTF-8; for a command button its hint.
    const char* action;
};

inline constexpr KeyListRow kKeyList[] = {
    {"Ctrl+N", "Новая карта"},
    {"F5", "Обновить на экране"},
    {"Ctrl+G", "Формировать планеты кластеров"},
    {"Ctrl+S", "Сохранить на диск"},
    {"Ctrl+R", "Сформировать отчет V+"},
    {"Ctrl+L", "Расставить расы…"},
    {"Ctrl+Z", "Отменить"},
    {"Ctrl+Shift+Z; Ctrl+Y", "Вернуть отмененное"},
    {"F1", "О программе"},
    {"Del", "Удалить выбранную строку списка Кластеры или Планеты"},
    {"Shift+F10; Menu", "Меню списка у выбранной строки"},
    {"F2", "Поменять статус выбранного кластера (список Кластеры)"},
    {"Return; Enter; Space", "Выбрать строку, о которой замечание (страница Проверка)"},
    {"Ctrl++; Ctrl+=", "Крупнее (вид карты)"},
    {"Ctrl+-", "Мельче (вид карты)"},
    {"Ctrl+0", "Пиксель в пиксель"},
    {"Ctrl+9", "Вписать в окно"},
    {"Ctrl+T", "Типы планет цветом"},
    {"Ctrl+Shift+S", "Сохранить картинку…"},
    {"Ctrl+J", "Вести журнал игры…"},
    {"Ctrl+Shift+N", "Новая партия…"},
    {"Ctrl+O", "Открыть партию…"},
    {"Ctrl+Alt+S", "Сохранить партию как…"},
    {"Alt+1; Alt+2; Alt+3; Alt+4; Alt+5", "Недавняя партия 1–5 (меню Партии)"},
};

/// The row's keys as the list shows them: the alternatives separated by ", ".
QString KeyListKeysText(const KeyListRow& row);

/// The keys of the row whose action is `action`, as KeyListKeysText gives them; empty when no
/// row has it.
QString KeysFor(const QString& action);

/// The box that shows the list: "Клавиши", a two-column list (keys, what they do) of every
/// row in table order, and a close button.
QDialog* MakeKeyListBox(QWidget* parent);

} // namespace krt
