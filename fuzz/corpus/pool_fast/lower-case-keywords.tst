subelement 1 Sample:x
2
group 1A Lamps
1. Which colour is the test lamp?
1
A.Green
B.Blue
C.Red
D.White
2. Which part is marked X?
2
A.The switch
B.The lamp
C.The cable
D.The plug
GROUP 1B Cables:lengths
3. How long is the test cable?
3
A.One step
B.Two steps
C.Three steps
D.Four steps
SUBELEMENT 2 More topics:one group
1
GROUP 2A Plugs
4. How many pins has the plug?
4
A.One
B.Two
C.Three
D.Four
