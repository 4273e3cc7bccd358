// The bundled home page, as the peer draws it: the same places, colours, image
// and labels.
import QtQuick 2.15

Desktop {
    leftSoftkey: "Calls"
    rightSoftkey: "Ask"
    page: Rectangle {
        width: 480; height: 536
        color: Qt.rgba(32 / 255, 64 / 255, 160 / 255, 1)
        Image { x: 208; y: 120; width: 64; height: 64; source: "home.png" }
        Rectangle {
            x: 40; y: 232; width: 190; height: 120
            color: Qt.rgba(230 / 255, 150 / 255, 40 / 255, 1)
            Text {
                anchors.fill: parent; text: "People"; color: "white"
                font.family: "DejaVu Sans"; font.pixelSize: 24
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            x: 250; y: 232; width: 190; height: 120
            color: Qt.rgba(40 / 255, 150 / 255, 80 / 255, 1)
            Text {
                anchors.fill: parent; text: "Calls"; color: "white"
                font.family: "DejaVu Sans"; font.pixelSize: 24
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle { x: 40; y: 400; width: 400; height: 24; color: Qt.rgba(240 / 255, 240 / 255, 240 / 255, 1) }
    }
}
