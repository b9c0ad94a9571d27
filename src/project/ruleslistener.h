#pragma once

// What a view of the project has to know about the rows the editing rules delete. The tree
// implements it over the main tree and list; without a listener the rules work on the tables
// alone. Families with more to tell derive from it (TFolderChangeListener,
// TFileTypeChangeListener).
class TRulesListener {
public:
    virtual ~TRulesListener() = default;
    // The row `id` of object type `objectType` (SoType) was deleted together with its dependent
    // rows.
    virtual void rowRemoved(int objectType, int id) = 0;
};
