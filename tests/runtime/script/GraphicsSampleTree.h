// The syntax tree of the scripting window's Graphics sample, as DumpSyntaxTree
// writes it: each node's 0-based line, then the node indented by its depth.
#pragma once

namespace kavio::test {

// Holds the expected dump as a raw string, so every space and the final line break count in a
// comparison. The line number is right-aligned in three columns, followed by a space and two more
// spaces for each level of depth. Operands come in source order: an Assign lists its target before
// its value, and a For its variable, start and end before Do. Operators group to the left, so a
// division followed by a multiplication shows the Binary / inside the Binary *. Calls end in
// parens, command or bare after the way they were written, while a lone word inside an expression
// stays a Name.
inline const char* const kGraphicsSampleTree = R"(  1 Sub Grad
  2   Dim
  2     Var X As Integer
  2     Var Y As Integer
  2     Var W As Integer
  2     Var H As Integer
  4   Assign
  4     Name W
  4     Name Width
  5   Assign
  5     Name H
  5     Name Height
  6   For
  6     Name Y
  6     Integer 0
  6     Binary -
  6       Name H
  6       Integer 1
  6     Do
  7       For
  7         Name X
  7         Integer 0
  7         Binary -
  7           Name W
  7           Integer 1
  7         Do
  9           Assign
  9             Call Rof parens
  9               Name X
  9               Name Y
  9             Binary *
  9               Binary /
  9                 Name X
  9                 Name W
  9               Integer 255
 10           Assign
 10             Call Gof parens
 10               Name X
 10               Name Y
 10             Binary *
 10               Binary /
 10                 Name Y
 10                 Name H
 10               Integer 255
 17 Dim
 17   Var Re As Boolean
 18 Dim
 18   Var Path As String
 20 CallStatement
 20   Call KS_MsgBox command
 20     Binary +
 20       Binary +
 20         Binary +
 20           String "KavioZBScriptのサンプルを実行します。"
 20           Call Chr parens
 20             Integer 13
 20         Call Chr parens
 20           Integer 13
 20       String "画像ファイルを選択して下さい..."
 23 Assign
 23   Name Path
 23   Name KS_GetOpenFolderItem
 24 If
 24   Binary =
 24     Name Path
 24     String ""
 24   Then
 25     Return
 30 Assign
 30   Name Re
 30   Call Graphics_OpenImgFile parens
 30     Name Path
 30     String "bg"
 31 If
 31   Name Re
 31   Then
 33     CallStatement
 33       Call Graphics_SelectPicture command
 33         String ""
 35     CallStatement
 35       Call DrawPicture command
 35         String "bg"
 35         Integer 0
 35         Integer 0
 40 Assign
 40   Name Re
 40   Call Graphics_NewPicture parens
 40     String "kavio"
 40     Integer 400
 40     Integer 300
 41 If
 41   Name Re
 41   Then
 42     CallStatement
 42       Call Grad bare
 44     CallStatement
 44       Call Graphics_FocusMask bare
 45     CallStatement
 45       Call ClearRect command
 45         Integer 0
 45         Integer 0
 45         Integer 400
 45         Integer 300
 46     Assign
 46       Name TextSize
 46       Integer 160
 47     Assign
 47       Name ForeColor
 47       Call RGB parens
 47         Integer 120
 47         Integer 120
 47         Integer 120
 48     CallStatement
 48       Call DrawString command
 48         String "鈴舟"
 48         Integer 20
 48         Integer 200
 48         Integer 400
 50     CallStatement
 50       Call Graphics_SelectPicture command
 50         String ""
 52     CallStatement
 52       Call DrawPicture command
 52         String "kavio"
 52         Integer 0
 52         Integer 0
)";

} // namespace kavio::test
