// The calls page over a long call history, as the peer draws it: the same
// filter buttons, the list at the same place with rows of the same size,
// colours and texts, scrolled by a finger with the toolkit's own flicking.
import QtQuick 2.15

Desktop {
    leftSoftkey: "Back"
    rightSoftkey: "Home"
    page: Rectangle {
        width: 480; height: 536
        color: Qt.rgba(32 / 255, 140 / 255, 64 / 255, 1)
        Repeater {
            model: ["All", "Missed", "Incoming", "Outgoing"]
            Rectangle {
                x: 24 + index * 110; y: 16; width: 102; height: 44
                color: index === 0 ? Qt.rgba(90 / 255, 200 / 255, 120 / 255, 1) : Qt.rgba(20 / 255, 90 / 255, 40 / 255, 1)
                Text {
                    anchors.fill: parent; text: modelData; color: "white"
                    font.family: "DejaVu Sans"; font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
            }
        }
        ListView {
            objectName: "calls"
            x: 24; y: 72; width: 432; height: 448
            clip: true
            // The history the benchmark writes into the shell's device root: entry 0
            // is the latest call.
            model: 10000
            delegate: Item {
                width: 432; height: 48
                Rectangle { width: 432; height: 44; color: Qt.rgba(220 / 255, 240 / 255, 220 / 255, 1) }
                Text {
                    x: 8; width: 300; height: 44; text: "Caller " + (index + 1)
                    color: Qt.rgba(20 / 255, 20 / 255, 30 / 255, 1)
                    font.family: "DejaVu Sans"; font.pixelSize: 18; verticalAlignment: Text.AlignVCenter
                }
                Text {
                    x: 312; width: 112; height: 44; text: ["missed", "incoming", "outgoing"][index % 3]
                    color: Qt.rgba(60 / 255, 90 / 255, 60 / 255, 1)
                    font.family: "DejaVu Sans"; font.pixelSize: 14
                    horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
