#pragma once

// What the About box reads of the template tree window to place itself beside the tree, all in
// twips: the tree control's Width and Top inside the tree window, and the tree window's Width.
struct TreeGeometry {
    int treeWidthTwips = 0;
    int treeTopTwips = 0;
    int windowWidthTwips = 0;
};
