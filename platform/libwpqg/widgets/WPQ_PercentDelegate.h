#pragma once
// Paints a share bar from a number in a cell instead of a stored picture:
// a row holds its percent as a double under role kPercentRole, and the
// delegate draws it as WPQ_PercentBar would. Rows without one are painted as
// usual (a stored picture, text). A million rows cost a million doubles, not
// a million pictures. GUI thread only.
#include <QStyledItemDelegate>

class WPQ_PercentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

  public:
    static constexpr int kPercentRole = Qt::UserRole + 7;

    WPQ_PercentDelegate(QObject* parent, int barWidth);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    int m_width;
};
