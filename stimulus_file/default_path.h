#pragma once

#include <QString>

// Where the test stimulus is saved until the experimenter types another path.
[[nodiscard]] QString defaultStimulusPath();
