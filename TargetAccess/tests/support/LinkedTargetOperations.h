#pragma once
// The target operations of a test, linked both ways with its metadata access
// object as the program links them, reporting through the view of a run
// without a user. The target connections are the repository's connection
// records; the link goes with this object.
#include "MetaAccess/VqlMetaCom.h"
#include "TargetAccess/EmptyViewBase.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess::Testing {

class LinkedTargetOperations {
public:
    explicit LinkedTargetOperations(CVqlMetaCom& meta) : m_meta(meta), m_view(&meta), operations(&m_view)
    {
        operations.metaCom = &meta;
        meta.targetOperations = &operations;
    }
    ~LinkedTargetOperations()
    {
        if (m_meta.targetOperations == &operations)
            m_meta.targetOperations = nullptr;
    }
    LinkedTargetOperations(const LinkedTargetOperations&) = delete;
    LinkedTargetOperations& operator=(const LinkedTargetOperations&) = delete;

private:
    CVqlMetaCom& m_meta;
    EmptyViewBase m_view;

public:
    TargetOperations operations;
};

}  // namespace Orvalin::TargetAccess::Testing
