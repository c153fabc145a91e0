#pragma once

class QDialog;

namespace vantrel {

// The dialogs' positions were made for a narrower font than Linux desktops use, and a desktop
// scaled to 1.5 enlarges the font again. This scales a fixed layout (every child's place and
// size, and the dialog's) by the factor that lets each label, check box and button show its whole
// text without running into its neighbour or the edge, and each box its whole height; the
// arrangement and order stay. A layout that fits is left as it is.
void FitDialogToItsFont(QDialog* dialog);

} // namespace vantrel
