#pragma once

// What the customer commands tell and ask the user.

#include "interaction/notice.h"

namespace lorvane::notices {

// The input dialog of the add and rename commands.
struct InputPrompt {
    std::string_view title;
    std::string_view prompt;
};

inline constexpr InputPrompt AddCustomerPrompt{"添加用户", "请输入需要添加的用户名称"};
inline constexpr InputPrompt RenameCustomerPrompt{"修改名称", "请输入当前用户新的名称"};

inline constexpr Notice DuplicateName{
    MessageIcon::Warning, "用户名称重复", "所输入的用户名称已经存在，请重新输入。"};

// A name the book cannot hold exactly. NameNotInGbk: %1 the character's code point ("U+1F436").
// NameNotUtf8: %1 the byte ("0xFF"), %2 its place (from 1).
inline constexpr Notice NameNotInGbk{MessageIcon::Warning, "用户名称",
    "用户名称中的字符 %1 无法存入客户数据库（数据库按 GBK 保存名称），请换一个名称。用户数据没有改动。"};
inline constexpr Notice NameNotUtf8{MessageIcon::Warning, "用户名称",
    "用户名称的第 %2 个字节 %1 不是有效的文字，请换一个名称。用户数据没有改动。"};

inline constexpr Notice AddFailed{MessageIcon::Error, "失败", "添加用户失败，请重试。"};

inline constexpr Notice RenameDone{MessageIcon::Information, "成功", "修改当前用户名称成功"};
inline constexpr Notice RenameFailed{MessageIcon::Error, "失败", "修改当前用户名称失败，请重试。"};

// Asked with OK and Cancel; %1 the customer.
inline constexpr Notice ConfirmDelete{
    MessageIcon::Warning, "删除用户", "请确认是否删除用户【%1】？\r\n注意，删除后无法恢复数据！！！"};
inline constexpr Notice DeleteDone{MessageIcon::Information, "成功", "删除当前用户成功"};
inline constexpr Notice DeleteFailed{MessageIcon::Error, "失败", "删除当前用户失败，请重试。"};

// A clear is journaled, so the undo of the journal brings it back.
inline constexpr Notice ConfirmClear{MessageIcon::Warning, "清除数据",
    "请确认是否清除用户【%1】的所有数据？\r\n清除后可以用“撤销上次统计”恢复。"};
inline constexpr Notice ClearDone{MessageIcon::Information, "成功", "清除当前用户数据成功"};
inline constexpr Notice ClearFailed{MessageIcon::Error, "失败", "清除当前用户数据失败，请重试。"};

inline constexpr Notice ConfirmClearAll{MessageIcon::Warning, "清除全部用户数据",
    "请确认是否清除全部用户的所有数据？\r\n清除后每位用户都可以用“撤销上次统计”恢复。"};
inline constexpr Notice ClearAllDone{MessageIcon::Information, "成功", "清除全部用户的所有数据成功"};
inline constexpr Notice ClearAllFailed{MessageIcon::Error, "失败", "清除全部用户的所有数据失败，请重试。"};

// A change to a customer's figures is stored together with its journal entry or not at all; these
// say that it was not, so that nobody does it again on top of figures that never took it. %1 the
// customer, %2 the book's own reason.
inline constexpr Notice TallyNotStored{MessageIcon::Warning, "保存失败",
    "保存用户数据失败：这张单子没有计入用户【%1】，用户数据没有改动。\r\n%2"};
inline constexpr Notice AdjustNotStored{MessageIcon::Warning, "保存失败",
    "保存用户数据失败：这次增加/减少没有保存到用户【%1】，用户数据没有改动。\r\n%2"};
inline constexpr Notice UndoFailed{MessageIcon::Error, "失败", "撤销失败：用户【%1】的数据没有改动。\r\n%2"};
// %1 the customer.
inline constexpr Notice CustomerGoneNothingStored{MessageIcon::Warning, "保存失败",
    "用户【%1】已不在用户数据中（可能被别的程序删除或改名），这次的结果没有保存。"};

// 撤销上次统计. Asked with OK and Cancel: %1 the customer, %2 when the change was made, %3 its kind
// (统计, 增减, 清除), %4 its total change with its sign.
// %1 the customer.
inline constexpr Notice UndoChangedMeanwhile{MessageIcon::Warning, "撤销上次统计",
    "用户【%1】在确认撤销时又有了新的记录，没有撤销，用户数据没有改动。\r\n请重新点击撤销上次统计。"};
inline constexpr Notice SlipCountedMeanwhile{
    MessageIcon::Warning, "已经统计过", "这张单子刚刚已经统计给用户【%1】，没有再次计入，用户数据没有改动。"};

// The connection broke as a change was committed, so the book's answer was lost; asked afterwards
// by the change's entry token. %1 the customer.
inline constexpr Notice StoredDespiteLostAnswer{MessageIcon::Information, "已经保存",
    "与客户数据库的连接在保存时中断；查询后确认：这次改动已经计入用户【%1】，请不要再统计一次。"};
inline constexpr Notice NotStoredAnswerLost{
    MessageIcon::Warning, "保存失败", "与客户数据库的连接在保存时中断；查询后确认：这次改动没有保存。"};
// %1 the customer, %2 why the book could not be asked.
// Why StoredUnknownAnswerLost could not be sure: the server process that was committing the change
// has not ended, and may still store it. %1 its process number.
inline constexpr Notice LostCommitStillRunning{MessageIcon::Error, "保存结果不明",
    "服务器上保存这次改动的进程（%1）还没有结束，它可能稍后才保存"};
inline constexpr Notice StoredUnknownAnswerLost{MessageIcon::Error, "保存结果不明",
    "与客户数据库的连接在保存时中断，无法确认这次改动是否已经计入用户【%1】：%2\r\n"
    "请先查看该用户的流水记录（lorvane book journal），不要直接再统计一次。"};

inline constexpr Notice ConfirmUndo{MessageIcon::Warning, "撤销上次统计",
    "请确认是否撤销用户【%1】%2 的%3（合计 %4）？\r\n撤销后该用户的号码金额恢复到这次%3之前。"};
inline constexpr Notice NothingToUndo{
    MessageIcon::Information, "撤销上次统计", "用户【%1】没有可以撤销的记录。"};

// %1 the customer, %2 the book's own reason.
inline constexpr Notice LoadFailed{MessageIcon::Error, "读取失败",
    "读取用户【%1】的数据失败。\r\n%2\r\n号码金额仍是原来的，统计结果不会保存到【%1】。"};
inline constexpr Notice CustomerGone{MessageIcon::Error, "读取失败",
    "用户【%1】已不在用户数据中（可能被别的程序删除或改名）。\r\n号码金额仍是原来的。"};
inline constexpr Notice NoSuchCustomer{MessageIcon::Error, "读取失败", "没有选择用户。"};

// The customer book file itself. %1 is always the file's path; %2 what SQLite said, or what is
// missing. A book that could not be opened is left exactly as it was found, and the notices that
// can end in a lost customer's data say so, so that nobody "repairs" it by deleting it.
inline constexpr Notice BookCannotCreate{MessageIcon::Error, "客户数据库", "无法创建客户数据库“%1”：%2"};
inline constexpr Notice BookCannotOpen{MessageIcon::Error, "客户数据库", "客户数据库“%1”无法打开：%2"};
// %2 what it is instead (一个文件夹, 一个命名管道（FIFO）, 一个设备, ...).
inline constexpr Notice BookNotAFile{
    MessageIcon::Error, "客户数据库", "客户数据库“%1”不是一个普通文件，而是%2，无法打开。"};
// A book another program has written so that its figures cannot be trusted; opening changes nothing.
// BookRewritten: %2 the table, %3 what is on it (触发器, 视图, 规则), %4 its name.
inline constexpr Notice BookRewritten{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”的表 %2 上有%3“%4”：它会在程序不知道的情况下改写或替换程序读写的数据，这个客户数据库无法使用。\r\n"
    "程序没有改动它；请删除这个%3，或用“备份”文件夹中的副本替换客户数据库。"};
// %2 the entry's id, %3 the column (H07), %4 the value as stored.
inline constexpr Notice JournalNotWhole{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”的流水表 Vokjournal 中编号 %2 的记录，%3 的变动“%4”不是整数，这个客户数据库无法使用。\r\n"
    "程序没有改动它；请勿删除它，可用“备份”文件夹中的副本替换。"};
// %2 the customer, %3 the number, %4 the stored amount as the board reads it, %5 the journal's sum.
inline constexpr Notice JournalDisagrees{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”中用户【%2】的 %3 号：用户表记为 %4，流水表的变动合计却是 %5，两者不符，这个客户数据库无法使用。\r\n"
    "程序没有改动它；请勿删除它，可用“备份”文件夹中的副本替换。"};
inline constexpr Notice BookDamaged{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”已损坏或不是数据库文件，无法读取：%2\r\n"
    "程序没有改动这个文件；请勿删除它，可用“备份”文件夹中的副本替换。"};
inline constexpr Notice BookMissingColumns{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”的用户表 Vokuser 缺少数据列：%2\r\n"
    "程序没有改动这个文件；请勿删除它，可用“备份”文件夹中的副本替换。"};
inline constexpr Notice JournalMissingColumns{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”的流水表 Vokjournal 缺少数据列：%2\r\n"
    "程序没有改动这个文件；请勿删除它，可用“备份”文件夹中的副本替换。"};
inline constexpr Notice BookWithoutTable{
    MessageIcon::Error, "客户数据库", "客户数据库“%1”中没有用户表 Vokuser。"};
inline constexpr Notice BookLocked{MessageIcon::Warning, "客户数据库",
    "客户数据库“%1”正被其他程序占用，无法打开：%2\r\n"
    "请关闭占用它的程序，然后重新启动本程序。"};
// Opened all the same: %2 the name, %3 how many rows hold it, %4 how many names are held twice.
inline constexpr Notice NameHeldTwice{MessageIcon::Warning, "客户数据库",
    "客户数据库“%1”中用户名称【%2】占了 %3 行（共有 %4 个名称重复，可能是别的程序写入的）："
    "程序只读写其中的第一行，其余各行的金额不算在这个用户名下。\r\n"
    "可以用命令 lorvane book merge --customer 名称 把同名的各行合并为一行（金额相加）。"};
// Only read, a book whose writer was killed mid-write cannot be put back to its last saved state.
inline constexpr Notice BookNeedsAWriter{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”上次写入时被中断，旁边留下了没有完成的日志“%1-journal”；只读打开无法把它恢复到上次保存的状态。\r\n"
    "请先用会写入的方式打开它一次（启动本程序的窗口，或运行 lorvane tally），再重试。"
    "程序没有改动这个文件；请勿删除“-journal”文件，否则数据会损坏。"};
// Opened all the same: the customers can be looked at.
inline constexpr Notice BookReadOnly{
    MessageIcon::Warning, "客户数据库", "客户数据库“%1”是只读文件：可以查看数据，但所有修改都无法保存。"};

// Opened all the same, as the address asked: %1 the server, %2 the sslmode the address names.
inline constexpr Notice ServerNotChecked{MessageIcon::Warning, "客户数据库",
    "客户数据库“%1”的地址要求 sslmode=%2：服务器的证书没有完整验证，连接可能被冒充或以明文传输。"};

// A command on a book that could not be opened; %2 is the short cause.
inline constexpr Notice BookUnusable{
    MessageIcon::Error, "失败", "客户数据库“%1”无法使用（%2），本次操作没有执行。"};
// A command that SQLite refused; each statement is all or nothing, so nothing of it was stored.
inline constexpr Notice BookBusy{
    MessageIcon::Error, "失败", "客户数据库“%1”正被其他程序占用，本次操作没有完成，数据没有改动：%2"};
inline constexpr Notice BookWriteRefused{
    MessageIcon::Error, "失败", "客户数据库“%1”是只读的，本次修改没有保存：%2"};
// %1 the book.
inline constexpr Notice BookHoldsFigures{
    MessageIcon::Error, "客户数据库", "客户数据库“%1”已经有用户数据或流水记录，只能复制到空的客户数据库。"};
inline constexpr Notice BookCommandFailed{
    MessageIcon::Error, "失败", "客户数据库“%1”操作失败，数据没有改动：%2"};

// A server book whose tables are not there (or lack columns): opening only reads and writes rows,
// so its owner makes them. %1 the book, %2 what is missing.
inline constexpr Notice BookNotInitialised{MessageIcon::Error, "客户数据库",
    "客户数据库“%1”还没有建好数据表（缺少：%2），本次没有打开。\r\n"
    "请由数据库的所有者运行 lorvane book init --db <地址> 建表，然后重新打开。"};

// The day's copy of a book that opened: %1 why it was not made.
inline constexpr Notice BackupFailed{MessageIcon::Warning, "客户数据库",
    "今天的客户数据库备份没有做成：%1\r\n客户数据没有受影响；明天启动时会再试。"};

inline constexpr Notice BadWinningNumber{MessageIcon::Error, "错误", "填写开奖号码错误，请重新填写。"};
inline constexpr Notice BadSettlementOdds{MessageIcon::Error, "错误", "填写结算赔率错误，请重新填写。"};
// %1: the text as typed.
inline constexpr Notice WinningNumberNotANumber{
    MessageIcon::Error, "错误", "“开奖号码”里的“%1”不是整数，请重新填写。"};
inline constexpr Notice SettlementOddsNotANumber{
    MessageIcon::Error, "错误", "“结算赔率”里的“%1”不是整数，请重新填写。"};

} // namespace lorvane::notices
