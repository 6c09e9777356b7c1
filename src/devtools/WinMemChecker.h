// WinMemChecker: the developer's memory monitor ("メモリ監視"). It keeps the
// last 100 samples of the memory in use in a ring and draws them as bars of
// 2 points, the oldest at the left and the newest at the right, scaled so
// that the tallest reaches 20 points below the top and a byte never takes
// more than 5 points. Beside the graph a list gives the live objects per
// class with each count's change since the previous update ("0012",
// "+0012"); the previous counts are read back from the list itself.
//
// It samples on "今すぐ更新" and, while "自動更新：" is checked, every N
// seconds as typed beside it (a text reading below 1 becomes "1"; more than
// the timer can hold is held at its longest period). Pointing at the graph
// highlights the bar under the pointer and shows its size in words.
//
// One window at a time (Shared: ImplicitInstance); closing it discards the
// samples. Statistics come from RuntimeStats. Main thread only.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kavio {

class WinMemChecker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSamples = 100;

    // The open window, or a new one (not shown yet: callers show it).
    static WinMemChecker* Shared();
    static WinMemChecker* Instance();

    WinMemChecker();

    // The size in words: "512 Byte", "1.5 KB", "1.0 MB", "1.0 GB".
    static QString GetByte(double bytes);

    // Takes a sample and refreshes the list and the graph.
    void Update();
    // Draws the ring with the bar at that column (0 oldest .. 99 newest)
    // highlighted and its size written at the top left.
    void DrawGraph(int highlight);

    const std::array<int64_t, kSamples>& GraphValList() const { return graphValList_; }
    int64_t UpdateCount() const { return updateCount_; }
    // The graph as drawn last (null before the first drawing).
    QImage Graph() const { return graph_; }

    QTimer* Timer1() const { return timer1_; }
    QWidget* Canvas1() const;
    QPushButton* PushButton1() const { return pushButton1_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QLineEdit* EditField1() const { return editField1_; }
    QTreeWidget* ListBox1() const { return listBox1_; }

    // The handlers, as the controls call them.
    void Canvas1_MouseMove(int x, int y);
    void CheckBox1_Action();
    void EditField1_TextChange();
    // Sorts by the column as a click on its heading does (again: the other
    // direction).
    void HeadingClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class GraphCanvas;
    void CreateControls();
    void ArmPeriodFromField();

    std::array<int64_t, kSamples> graphValList_{};
    int64_t updateCount_ = 0;
    QImage graph_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

    QTimer* timer1_ = nullptr;
    GraphCanvas* canvas1_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QLabel* staticText2_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QLineEdit* editField1_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QFrame* separator1_ = nullptr;
    QTreeWidget* listBox1_ = nullptr;
};

} // namespace kavio
