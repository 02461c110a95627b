#include "experiment/observer_texts.h"

#include "platform/translation.h"

QString observerInstruction()
{
    return translated(
        "ObserverTexts",
        "↑↓ で動く四角の明るさを、もう一方の四角と同じに見えるように合わせてください。"
        "PageUp / PageDown で 10 段ずつ動きます。合ったら Enter を押してください。"
        "Enter で始めます。");
}

QString observerClosingText()
{
    return translated("ObserverTexts", "終わりました。ありがとうございました。");
}
