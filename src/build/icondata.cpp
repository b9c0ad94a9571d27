#include "icondata.h"

bool TIconImage::matches(const TIconImage& other) const {
    return Width == other.Width && ColorCount == other.ColorCount && Size == other.Size;
}

int TIconData::CountMatches(const TIconData& other) const {
    int count = 0;
    for (const TIconImage* mine : Images)
        for (const TIconImage* theirs : other.Images)
            if (mine->matches(*theirs))
                ++count;
    return count;
}
