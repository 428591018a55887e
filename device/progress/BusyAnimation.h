#pragma once
// The busy picture of the progress window: a sheet of paper that travels in a loop from one
// folder to the other while a transfer runs. Drawn here, frame by frame, so the window needs no
// animation file.

#include <QRectF>
#include <QTimer>
#include <QWidget>

class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrames = 24;
    static constexpr int kFrameMs = 60;

    explicit BusyAnimation(QWidget* parent = nullptr);

    // Starts the loop from its first frame; it repeats until stopped.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    // Steps one frame on (the timer's work; tests call it to see the loop turn).
    void advance();

    // Where a frame draws the two folders and the flying sheet in a picture of that size.
    struct Scene {
        QRectF from, to, sheet;
    };
    static Scene SceneAt(const QSizeF& size, int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
