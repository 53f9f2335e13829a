#pragma once

// What an operation needs from the person and the machine around it: message boxes and the clock.
// The window answers with real dialogs; tests answer with a scripted fake.

#include "text/text.h"

namespace lorvane {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a modal message (title and text in GBK) and returns the button pressed.
    virtual MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons = MessageButtons::Ok)
        = 0;
};

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

// "2024/02/10 09:05:03": the year as plain digits, every other field two digits.
Text formatTimestamp(const LocalTime& t);

} // namespace lorvane
